// pavo: the app on Linux. Starts the local API server in this process, points
// the app at it and launches the application; a console on standard input (or
// a --script file) stands in for the touch screen. `pavo --help` lists the options.

#include <cstdio>
#include <string>

#include "app/AppDelegate.h"
#include "app/Program.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::fputs(programUsage().c_str(), stdout);
            return 0;
        }
    return runProgram(argc, argv, [] { return std::make_shared<AppDelegate>(); });
}
