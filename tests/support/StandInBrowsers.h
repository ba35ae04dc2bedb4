// StandInBrowsers.h: shell scripts that stand in for what a system runs in
// place of a web browser: the dispatchers (sensible-browser, xdg-open),
// present even where no browser is installed, which then say so and end
// with a failure; a browser that is killed; and a dispatcher that hands the
// page on to a browser and ends well.
#pragma once

#include <vector>

namespace kvrtest {

struct StandInBrowser {
  const char* name;    // its name under /usr/bin
  const char* script;  // its body, after "#!/bin/sh"
  bool shows;          // whether the page counts as shown
};

inline const std::vector<StandInBrowser>& StandInBrowsers() {
  static const std::vector<StandInBrowser> browsers = {
      {"sensible-browser",
       "echo \"Couldn't find a suitable web browser!\" >&2\n"
       "echo \"Set the BROWSER environment variable to your desired browser.\" >&2\nexit 1\n",
       false},
      {"xdg-open", "echo 'xdg-open: no method available for opening' >&2\nexit 3\n", false},
      {"x-www-browser", "kill -9 $$\n", false},
      {"xdg-open", "exit 0\n", true},
  };
  return browsers;
}

}  // namespace kvrtest
