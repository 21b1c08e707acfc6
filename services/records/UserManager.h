#pragma once

#include <string>

// The login queries of the user record, reached without naming the record.
class UserManager {
public:
    static bool isLoginByOnly();
    static std::string userIdByLogin();
    static std::string userAuthByLogin();
    static bool logoutByUserId(const std::string& userId);
    static bool isLoginByUserId(const std::string& userId);
};
