// The program that one layer's library is linked into whole, with only the
// layers below it (cmake/Layers.cmake): it exists to fail to link when the
// layer calls up. It is never run.
int main()
{
    return 0;
}
