// Captures the plug-in's system-log messages for one test, byte for byte.
#ifndef KQZ_TESTS_FRAME_LOG_CAPTURE_H
#define KQZ_TESTS_FRAME_LOG_CAPTURE_H

#include <CFStandIn/Platform.h>

#include <mutex>
#include <string>
#include <vector>

// Receives log messages through a static sink from construction to destruction and stores them
// under a mutex, so a message may arrive on another thread while the test reads the list.
class FrameLogCapture {
 public:
  FrameLogCapture();
  ~FrameLogCapture();
  // The registered sink holds this object's address, so the object must stay where it was made.
  FrameLogCapture(const FrameLogCapture &) = delete;
  FrameLogCapture &operator=(const FrameLogCapture &) = delete;

  std::vector<std::string> messages() const;
  void clear();

 private:
  static void Sink(void *context, const char *message);
  mutable std::mutex lock_;
  std::vector<std::string> messages_;
  CFStandInLogSink previous_;
};

#endif
