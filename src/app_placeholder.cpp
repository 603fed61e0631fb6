// Keeps the library non-empty while the application core grows.
