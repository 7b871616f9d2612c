#include <cstdio>

int main()
{
    std::puts("Quorvel: the editor's main window has not been built yet, so there is no window to show.");
    return 0;
}
