#include <cstdio>
int main() {
    std::fputs("usage: zorvan-cli dump|weeks|report|chart [options]\n", stderr);
    return 2;
}
