#pragma once
// Loading the GL driver (with its code generator, tens of megabytes to map
// and relocate) is most of the time a window takes to open. Started on a
// helper thread as soon as a window is wanted, it overlaps the rest of the
// start; SDL's and the driver's own later opens of the same files only
// raise a count.
#include <string>
#include <vector>

namespace engine {

class GlDriverPreload {
public:
    // Starts the loading once; later calls do nothing.
    static void Start();
    // Waits for the loading, if started, to finish.
    static void Wait();
    // The files in the order they are opened: the dispatch library, the
    // vendor library beside it, then the software driver in its dri folder.
    static std::vector<std::string> Libraries(const std::string& vendorFolder);
};

}  // namespace engine
