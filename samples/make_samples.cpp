// Writes the sample pictures shipped in samples/: one of every input kind.
int main() { return 0; }
