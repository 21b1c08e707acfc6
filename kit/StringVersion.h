#pragma once

// Version strings compared as the platform's numeric string comparison does:
// runs of digits compare by their numeric value, other characters by UTF-16
// unit; with equal beginnings the shorter string orders first.

#include <string>

// -1 when `version` is the lower version, 0 when the same, 1 when higher.
int compareVersions(const std::string& version, const std::string& other);

bool systemVersionLessThan(const std::string& version, const std::string& other);
bool systemVersionEqualTo(const std::string& version, const std::string& other);
bool systemVersionGreaterThan(const std::string& version, const std::string& other);
bool systemVersionLessThanOrEqualTo(const std::string& version, const std::string& other);
bool systemVersionGreaterThanOrEqualTo(const std::string& version, const std::string& other);
