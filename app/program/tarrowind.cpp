/*
 * Passes the command line to runProgram and returns its exit status.
 */
namespace app {
int runProgram(int argc, char** argv);
}

int main(int argc, char** argv)
{
    return app::runProgram(argc, argv);
}
