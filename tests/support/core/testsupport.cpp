// Shared helpers for the GUI-free suites live beside this file.
namespace kelvora::test {
int supportLinked() { return 1; }
}  // namespace kelvora::test
