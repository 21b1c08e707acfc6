/*
 * Builds a request's parameter map from its ordered list, stopping at the first absent value; the
 * map then sorts the keys.
 */
#include "services/api/APIParameters.h"

APIParameters parameterList(std::initializer_list<std::pair<std::string, std::optional<std::string>>> ordered) {
    APIParameters parameters;
    for (const auto& [key, value] : ordered) {
        if (!value) break;
        parameters[key] = *value;
    }
    return parameters;
}
