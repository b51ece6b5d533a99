#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The three handles on the settings file.
class SettingsFile {
 public:
  virtual ~SettingsFile() = default;
  // Creates the file only if it does not exist yet; the handle stays open. True when created.
  virtual bool createExclusive() = 0;
  // Opens the reader for the rest of the run, creating an empty file when it is missing. 0 when
  // it is open, else the system's error number.
  virtual int openReader() = 0;
  // What the reader has not read yet, at most `limit` bytes; empty when nothing can be read.
  virtual std::string readRest(std::size_t limit) = 0;
  // Creates or empties the file, writes `text` unchanged and closes it. 0 when the open, every
  // write and the close succeeded, else the system's error number.
  virtual int replace(std::string_view text) = 0;
};

// Closes the written file `fd`; `writeError` when the writes failed, else the close's error
// number, else 0. A full disk often shows only at the close.
int closeWritten(int fd, int writeError);

// The settings file of the working directory, by its bare name.
class DiskSettingsFile final : public SettingsFile {
 public:
  explicit DiskSettingsFile(std::string name);
  ~DiskSettingsFile() override;
  DiskSettingsFile(const DiskSettingsFile&) = delete;
  DiskSettingsFile& operator=(const DiskSettingsFile&) = delete;

  bool createExclusive() override;
  int openReader() override;
  std::string readRest(std::size_t limit) override;
  int replace(std::string_view text) override;

 private:
  std::string name_;
  int probe_ = -1;
  int reader_ = -1;
};
