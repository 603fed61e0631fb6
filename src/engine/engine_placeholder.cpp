// Keeps the library non-empty while the engine grows.
