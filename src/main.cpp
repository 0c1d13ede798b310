#include <cstdio>

int main() {
    std::puts("tessaport");
    return 0;
}
