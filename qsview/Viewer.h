#pragma once
// qsview's application: the host's menus, toolbars and the page view of one document in a
// window of the GTK view (platform/GtkModule.h), the plug-ins loaded with that window as the
// host's main window, and the user's clicks, drags, keys and menu picks delivered to the
// host. It can also replay a script of user actions (Script.h) and take a screenshot after
// each step.
#include <string>

namespace qs::view {

struct ViewerOptions {
  std::string document;
  std::string password;
  bool passwordGiven = false;
  std::string plugInFolder;
  std::string script;       // --run: a script file to replay, then quit
  std::string save;         // --save: where "save" writes (and a script's run ends saving)
  std::string screenshots;  // --screenshots: a folder for one PNG a step
  std::string dialogs;      // --dialogs: a folder for one PNG of each dialog the plug-ins offer
  int hostVersion = 0;      // 0: the host's own
  int width = 1000;
  int height = 900;
  std::string zoom;       // --zoom: "width", "page" or a percentage (default: as last left)
  double resolution = 0;  // --resolution: the screen's dots an inch (0: the screen's own)
};

// Runs the viewer; gives the process's exit status (0 done, 1 failed, 3 no screen).
int RunViewer(const ViewerOptions& options);

}  // namespace qs::view
