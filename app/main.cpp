#include <cstdio>

int main() {
    std::puts("Pavo: the app's launch is not built yet.");
    return 0;
}
