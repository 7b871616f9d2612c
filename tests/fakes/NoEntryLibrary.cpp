// A library in the place of the picture library that lacks its entry point.
extern "C" __attribute__((visibility("default"))) int LoadResource(const char16_t *, int, void *)
{
    return 1;
}
