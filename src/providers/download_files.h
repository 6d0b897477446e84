#pragma once

#include <string>

namespace ombrix {

// Removes a download's file and the side file of its transfer; a missing
// one is no failure.
void deleteDownloadFiles(const std::string& localPath);

}  // namespace ombrix
