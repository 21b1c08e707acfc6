#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ApplicationDelegate;
}

// The app program's command line:
//   pavo [--api URL | --port N] [--control] [--data DIR] [--fresh] [--screen PROFILE]
//        [--script FILE] [--check]
struct ProgramOptions {
    std::string apiUrl;    // another server instead of the embedded one
    int port = -1;         // the embedded server's port; -1: the setting's, 0: any free one
    bool control = false;  // offer the server's control paths
    std::string dataDir;   // empty: the fixed folder under the home folder
    bool fresh = false;    // start with an empty data folder
    std::string screen;    // a screen profile such as "320x568@2"
    std::string script;    // run the commands of this file, then exit
    bool check = false;    // one signed login against the server, then exit
};

// Reads the arguments after the program's name; nullopt with `error` set on a bad one.
std::optional<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args, std::string& error);
std::string programUsage();

// The base URLs the app is pointed at for an API server at `apiBase` (ending
// in "/"): the API itself, the image service under "img" and the WeChat and
// Weibo web API stand-ins under "wechat/" and "weibo/".
struct ServiceUrls {
    std::string api;
    std::string images;
    std::string wechat;
    std::string weibo;
};
ServiceUrls serviceUrlsFor(std::string apiBase);

// Empties the data folder for --fresh. Only a folder this program made (it
// holds the marker file) or an empty or missing one is emptied, so a mistyped
// --data never wipes someone's files. False with `error` set otherwise.
bool emptyDataFolder(const std::string& dir, std::string& error);
// Makes the folder and marks it as the program's.
bool prepareDataFolder(const std::string& dir, std::string& error);
inline constexpr const char* kDataFolderMarker = ".pavo-data";

// Lets the main queue run on the system clock until nothing has been ready
// for a moment (at most `limit` seconds): what the screen does after a touch.
void settleMainQueue(double quiet = 0.15, double limit = 2.0);

// The whole program: the local API server, the settings, the data folder, the
// application launched with `makeDelegate`'s delegate, and the console on
// standard input or a script. Returns the exit status.
int runProgram(int argc, char** argv,
               const std::function<std::shared_ptr<platform::ApplicationDelegate>()>& makeDelegate);
