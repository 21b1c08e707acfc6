#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

// A request's parameters: string keys to string values, kept in ascending key
// order (plain byte comparison), the order of the query and of the signature.
using APIParameters = std::map<std::string, std::string>;

// Builds a request's parameters from its fixed list, in order. The first absent
// value ends the list: that parameter and every later one are not sent. An
// empty text is a value and is sent.
APIParameters parameterList(std::initializer_list<std::pair<std::string, std::optional<std::string>>> ordered);
