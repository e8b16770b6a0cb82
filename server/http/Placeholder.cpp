/*
 * Supplies the server's fixed name as a string literal, which callers must not free.
 */
namespace server {
const char* serverName() { return "tarrowind-server"; }
}
