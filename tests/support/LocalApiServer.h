#pragma once

#include <memory>

#include "devserver/DevServer.h"
#include "platform/core/Bundle.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"

// Starts the local API server on a free port with the bundled data, on the
// app's day stamps, time zone and clock, and points the API at it. The server
// is kept even when it did not start, so that a tear-down may stop it.
inline bool startLocalApiServer(std::unique_ptr<devserver::DevServer>& server) {
    devserver::DevServer::Options options;
    options.dataFile = platform::Bundle::resourcesPath() + "/devserver-data.json";
    options.dayStampDigits = platform::Settings::dayStampDigits();
    options.timeZone = platform::Settings::timeZone();
    options.clock = [] { return platform::Clock::now(); };
    server = std::make_unique<devserver::DevServer>(options);
    if (!server->start()) return false;
    platform::Settings::overrideValue("api_base_url", server->baseUrl());
    return true;
}
