/*
 * Supplies the app's display name as one fixed text.
 */
namespace app {
const char* appName() { return "Tarrowind"; }
}
