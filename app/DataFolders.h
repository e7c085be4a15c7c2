#pragma once
// Where the game keeps its files, as the XDG base directories place them:
// saves and own songs in the data folder, what can be fetched or made again
// in the cache folder, and the device keychain, which a data reset keeps, in
// the state folder. A data folder named on the command line holds all three.
#include <string>

struct DataFolders {
    std::string data;
    std::string cache;
    std::string state;

    // $XDG_DATA_HOME/velora, $XDG_CACHE_HOME/velora, $XDG_STATE_HOME/velora,
    // each with its default under $HOME when unset or relative.
    static DataFolders FromEnvironment();
    // Everything under `data`: the cache and state folders inside it.
    static DataFolders Under(const std::string& data);

    // An older version kept its caches in the data folder and its keychain
    // beside it: they are moved to their own folders, once (what was moved
    // is not there again). Nothing is overwritten; answers what moved.
    int MoveOlderFiles() const;

    // Root names in the data folder that an older version cached there.
    static bool IsOlderCache(const std::string& name, bool isFolder);
};
