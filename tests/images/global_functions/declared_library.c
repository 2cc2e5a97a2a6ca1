/* One of two libraries that export the same name: each answers its own number. */
int WhichLibrary(void) { return DECLARED_LIBRARY_NUMBER; }
