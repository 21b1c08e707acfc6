#pragma once

#include <functional>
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
    // Changes the stored user of that id in place; false when there is none.
    bool updateUser(const std::string& id, const std::function<void(nlohmann::json& user)>& change);
    // Changes a top-level array ("bankCards") in place, made empty when it is
    // absent or not an array. Balances never change this way: "users" is refused.
    bool updateList(const std::string& key, const std::function<void(nlohmann::json& list)>& change);
    // A copy of a top-level entry ("guideAds"); none when absent.
    std::optional<nlohmann::json> value(const std::string& key) const;

    // The text form of a user's "Id" (numbers as decimal text).
    static std::string idText(const nlohmann::json& user);

    // A copy of a top-level array ("ads"); an empty array when there is none.
    nlohmann::json list(const std::string& key) const;
    // Adds `hundredths` of a coin to the user's "Integral" (the balance that
    // "v1/user/getUserCoins" answers), counting in whole hundredths so sums stay
    // exact; answers the new balance in hundredths, none for an unknown user.
    std::optional<int64_t> creditUser(const std::string& id, int64_t hundredths);

private:
    std::optional<nlohmann::json> findUser(const std::string& key, const std::string& value) const;

    mutable std::mutex m_;
    nlohmann::json data_ = nlohmann::json::object();
};

}  // namespace devserver
