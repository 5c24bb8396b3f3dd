// Keeps the engine_core archive non-empty before its first source lands.
