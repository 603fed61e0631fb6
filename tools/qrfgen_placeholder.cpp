// Keeps the library non-empty while the generator grows.
