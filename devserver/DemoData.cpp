#include "devserver/DemoData.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace devserver {

namespace {

std::string text(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
    if (value.is_number()) return value.dump();
    return {};
}

}  // namespace

bool DemoData::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buf;
    buf << in.rdbuf();
    auto parsed = nlohmann::json::parse(buf.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return false;
    replace(std::move(parsed));
    return true;
}

void DemoData::replace(nlohmann::json data) {
    std::lock_guard lock(m_);
    data_ = data.is_object() ? std::move(data) : nlohmann::json::object();
}

std::string DemoData::idText(const nlohmann::json& user) {
    if (!user.is_object()) return {};
    auto it = user.find("Id");
    return it == user.end() ? std::string() : text(*it);
}

std::optional<nlohmann::json> DemoData::findUser(const std::string& key, const std::string& value) const {
    std::lock_guard lock(m_);
    auto users = data_.find("users");
    if (users == data_.end() || !users->is_array()) return std::nullopt;
    for (const auto& user : *users) {
        if (!user.is_object()) continue;
        auto field = user.find(key);
        if (field != user.end() && text(*field) == value) return user;
    }
    return std::nullopt;
}

std::optional<nlohmann::json> DemoData::userByPhone(const std::string& phone) const { return findUser("Phone", phone); }

std::optional<nlohmann::json> DemoData::userById(const std::string& id) const { return findUser("Id", id); }

nlohmann::json DemoData::list(const std::string& key) const {
    std::lock_guard lock(m_);
    auto it = data_.find(key);
    return it != data_.end() && it->is_array() ? *it : nlohmann::json::array();
}

std::optional<int64_t> DemoData::creditUser(const std::string& id, int64_t hundredths) {
    std::lock_guard lock(m_);
    auto users = data_.find("users");
    if (users == data_.end() || !users->is_array()) return std::nullopt;
    for (auto& user : *users) {
        if (!user.is_object()) continue;
        auto field = user.find("Id");
        if (field == user.end() || text(*field) != id) continue;
        auto balance = user.find("Integral");
        double old = balance != user.end() && balance->is_number() ? balance->get<double>() : 0;
        int64_t total = std::llround(old * 100) + hundredths;
        if (total % 100 == 0)
            user["Integral"] = total / 100;
        else
            user["Integral"] = static_cast<double>(total) / 100;
        return total;
    }
    return std::nullopt;
}

bool DemoData::updateUser(const std::string& id, const std::function<void(nlohmann::json& user)>& change) {
    std::lock_guard lock(m_);
    auto users = data_.find("users");
    if (users == data_.end() || !users->is_array()) return false;
    for (auto& user : *users) {
        if (!user.is_object() || idText(user) != id) continue;
        change(user);
        return true;
    }
    return false;
}

bool DemoData::updateList(const std::string& key, const std::function<void(nlohmann::json& list)>& change) {
    if (key == "users") return false;
    std::lock_guard lock(m_);
    auto& list = data_[key];
    if (!list.is_array()) list = nlohmann::json::array();
    change(list);
    return true;
}

std::optional<nlohmann::json> DemoData::value(const std::string& key) const {
    std::lock_guard lock(m_);
    auto it = data_.find(key);
    if (it == data_.end()) return std::nullopt;
    return *it;
}

}  // namespace devserver
