#pragma once

#include <cstddef>

// The byte streams under the console: standard input and standard output, untranslated.

class InputStream {
 public:
  virtual ~InputStream() = default;
  // Reads at most `capacity` bytes into `buffer`; a console delivers one typed line per call.
  // Returns 0 at end of input or on a read error.
  virtual std::size_t fetch(char* buffer, std::size_t capacity) = 0;
  // True when the input is an interactive console rather than a file or a pipe.
  virtual bool interactive() const = 0;
  // True when the process is the only one on its console and reads it (Windows: started by a
  // double click or a drop, in a window of its own that closes when it ends).
  virtual bool aloneOnConsole() const = 0;
};

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  // Writes all of `data`; false when the stream failed.
  virtual bool write(const char* data, std::size_t size) = 0;
};

// The process's own standard input and output, switched to binary where the platform
// would otherwise translate them.
class StandardInput final : public InputStream {
 public:
  StandardInput();
  std::size_t fetch(char* buffer, std::size_t capacity) override;
  bool interactive() const override { return interactive_; }
  bool aloneOnConsole() const override;

 private:
  bool interactive_ = false;
};

class StandardOutput final : public OutputStream {
 public:
  StandardOutput();
  bool write(const char* data, std::size_t size) override;
};

// Standard output or standard error for the few lines printed in place of the dialogue: switched
// to binary where the platform would translate, and nothing more; no descriptor is opened.
class DirectOutput final : public OutputStream {
 public:
  enum class Stream { kOutput, kError };
  explicit DirectOutput(Stream stream);
  bool write(const char* data, std::size_t size) override;

 private:
  int descriptor_;
};
