#pragma once
// The player's preferences: a typed key-value store kept in one JSON file.
// Main thread only. Changes stay in memory until Save(); Open and Reset
// write what is kept and wait for writes still on their way.
#include <cstddef>
#include <string>

namespace engine {

class Preferences {
public:
    // Loads the store from filePath (missing file: empty store). A file that
    // cannot be read as a store is moved aside to "<file>.corrupt" (then
    // ".corrupt.1", ...; none is ever replaced, and only the newest three
    // stay) and one a newer build wrote to "<file>.v<version>"; both leave an
    // empty store and answer false. Entries that do not read are left out, the
    // others kept, and a copy of the file as it was is set aside the same way.
    static bool Open(const std::string& filePath);
    // Keeps the store for the writer thread, which replaces the opened file
    // atomically and durably; false without a file or when the store is too
    // big. Saves made in a row are handed over together at the next drain of
    // the main-thread dispatcher (once per frame) or at Flush, so that they
    // cost one write with the newest store. A store as the file already holds
    // it is not written again.
    static bool Save();
    // Hands over what is kept and waits for the writes so far; false when the
    // last failed (the failure is logged as well).
    static bool Flush();

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, std::string value);
    // A key stored with another type answers the default.
    static int GetInt(const std::string& key, int def = 0);
    static float GetFloat(const std::string& key, float def = 0.0f);
    static std::string GetString(const std::string& key, std::string def = "");

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    static const std::string& filePath();
    // Forgets the store and the file, for tests.
    static void Reset();

    static constexpr std::size_t maxFileBytes = 4 * 1024 * 1024;
};

}  // namespace engine
