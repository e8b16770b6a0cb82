// The server fixture of the server's tests, built into this program too so that the side screens can
// be driven against the real server.
#include "tests/server/ServerFixture.cpp"
#include "tests/server/PlayTestSupport.cpp"
#include "tests/server/SocialTestSupport.cpp"
