// Carries a version resource for the tests to read back; does nothing when run.
int main() {
  return 0;
}
