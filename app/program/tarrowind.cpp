// The program. The app library leaves main.cpp to the program, so the program compiles it here.
#include "app/main.cpp"

int main(int argc, char** argv)
{
    return app::runProgram(argc, argv);
}
