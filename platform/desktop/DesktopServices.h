#pragma once
// The desktop's side of the service stand-ins: shared texts go to the
// clipboard, the file picker is the desktop's file chooser and addresses
// open with the desktop's opener.
namespace engine {

void InstallDesktopServices();

}  // namespace engine
