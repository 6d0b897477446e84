#pragma once

#include <filesystem>
#include <memory>

#include <QTemporaryDir>

namespace ombrix {

namespace standin {
class StandinBackend;
}
class StartupGate;

// The sign-in family's poster wall as a start shows it: a stand-in backend
// answers the showcase list and serves its images under TMDB's image paths
// (the image base points at it), and the start-up gate holds application
// content whose showcase cell reads it; the poster files are in the image
// cache before any shot. While it lives, every sign-in page shows the
// stand-in's posters; on destruction the gate, the backend address and the
// image base are as before.
class SignInWallStage {
 public:
  SignInWallStage();
  ~SignInWallStage();
  SignInWallStage(const SignInWallStage&) = delete;
  SignInWallStage& operator=(const SignInWallStage&) = delete;

 private:
  QTemporaryDir dataDir_;
  std::unique_ptr<standin::StandinBackend> backend_;
  std::unique_ptr<StartupGate> gate_;
};

}  // namespace ombrix
