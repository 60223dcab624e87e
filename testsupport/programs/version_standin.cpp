// A file that carries only a version resource, for the file-version probe.
int wmain() { return 0; }
