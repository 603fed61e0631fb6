// Keeps the library non-empty while the shared test helpers grow.
