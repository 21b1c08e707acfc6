#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace devserver {

// The server's records, read from the demo data file: the users (each an object
// with the keys a login reply carries; "Password" holds the password form the
// app sends). Thread-safe; lookups hand out copies.
class DemoData {
public:
    // False when the file is missing or not a JSON object; the data stays empty.
    bool load(const std::string& path);
    void replace(nlohmann::json data);

    std::optional<nlohmann::json> userByPhone(const std::string& phone) const;
    std::optional<nlohmann::json> userById(const std::string& id) const;

    // The text form of a user's "Id" (numbers as decimal text).
    static std::string idText(const nlohmann::json& user);

private:
    std::optional<nlohmann::json> findUser(const std::string& key, const std::string& value) const;

    mutable std::mutex m_;
    nlohmann::json data_ = nlohmann::json::object();
};

}  // namespace devserver
