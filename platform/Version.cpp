/*
 * Gives the platform layer a fixed name, as a string literal.
 */
namespace platform {
const char* platformLayerName() { return "tarrowind-platform"; }
}
