// sequora-cli: placeholder entry until the front end lands.
#ifdef _WIN32
int wmain() { return 0; }
#else
int main() { return 0; }
#endif
