// Processes that a test scripts: every program start is recorded and answered
// with a set exit code, after an optional stand-in for what the started
// program does.
// Pipes are buffers, written and read at once; the handles a start gives are
// what the started program (the stand-in) finds as kHandlesSwitch's value
// "given".
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace rq::test {

class FakeProcesses : public Processes {
 public:
  struct Started {
    Text program;
    std::vector<Text> arguments;
    bool waited;
    std::vector<Handle> given;
  };
  struct Pipe {
    std::string data;
    bool write_end_open = true;
  };

  bool starts = true;
  bool has_pipes = true;
  int exit_code = 0;  // of a program that is waited for
  // Runs in the started program's stead, before Run returns.
  std::function<void(const Started&)> on_start;
  std::vector<Started> started;
  std::vector<Handle> processes_waited_for;
  uint64_t next_random = 0x1234;
  uint32_t paused_ms = 0;
  std::deque<Pipe> pipes;
  // What HandlesGiven hands out for "given": the handles of the last start.
  std::vector<Handle> given;

  // Handles of this fake: a pipe's read end, its write end, or this process.
  static Handle Token(std::size_t pipe, unsigned kind) {
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(0x7F000000u + pipe * 4 + kind));
  }
  static bool IsToken(Handle h) { return reinterpret_cast<uintptr_t>(h) >= 0x7F000000u; }
  static unsigned KindOf(Handle h) { return IsToken(h) ? reinterpret_cast<uintptr_t>(h) % 4 : 0; }
  Pipe* PipeOf(Handle h) {
    if (KindOf(h) != 1 && KindOf(h) != 2) return nullptr;
    const std::size_t index = (reinterpret_cast<uintptr_t>(h) - 0x7F000000u) / 4;
    return index < pipes.size() ? &pipes[index] : nullptr;
  }

  bool Run(const Text& program, const std::vector<Text>& arguments, int* code,
           const std::vector<Handle>& handles) override {
    if (!starts) return false;
    std::vector<Text> words = arguments;
    if (!handles.empty()) {
      words.push_back(kHandlesSwitch);
      words.push_back(u"given");
      given = handles;
    }
    started.push_back(Started{program, words, code != nullptr, handles});
    if (on_start) on_start(started.back());
    // Given away: the write ends this side gave are closed once it started.
    for (Handle h : handles) {
      if (KindOf(h) == 2) Release(h);
    }
    if (code != nullptr) *code = exit_code;
    return true;
  }
  bool MakePipe(Handle* read_end, Handle* write_end) override {
    if (!has_pipes) return false;
    pipes.emplace_back();
    *read_end = Token(pipes.size() - 1, 1);
    *write_end = Token(pipes.size() - 1, 2);
    return true;
  }
  Handle ThisProcess() override { return Token(0, 3); }
  bool ReadPipe(Handle pipe, void* data, uint32_t size, uint32_t* got) override {
    Pipe* p = PipeOf(pipe);
    if (p == nullptr || KindOf(pipe) != 1) return false;
    *got = static_cast<uint32_t>(std::min<std::size_t>(size, p->data.size()));
    std::memcpy(data, p->data.data(), *got);
    p->data.erase(0, *got);
    return true;
  }
  bool WritePipe(Handle pipe, const void* data, uint32_t size) override {
    Pipe* p = PipeOf(pipe);
    if (p == nullptr || KindOf(pipe) != 2 || !p->write_end_open) return false;
    p->data.append(static_cast<const char*>(data), size);
    return true;
  }
  // Test helpers: a text written into, or everything waiting in, a pipe.
  bool WriteText(Handle pipe, const std::string& text) { return WritePipe(pipe, text.data(), static_cast<uint32_t>(text.size())); }
  std::string ReadAll(Handle pipe) {
    Pipe* p = PipeOf(pipe);
    std::string all = p == nullptr ? std::string() : p->data;
    if (p != nullptr) p->data.clear();
    return all;
  }
  bool WaitForProcess(Handle process, uint32_t) override {
    processes_waited_for.push_back(process);
    return KindOf(process) == 3;
  }
  void Release(Handle handle) override {
    if (Pipe* p = PipeOf(handle); p != nullptr && KindOf(handle) == 2) p->write_end_open = false;
  }
  std::vector<Handle> HandlesGiven(const Text& value, const char* kinds) override {
    if (value != u"given" || given.size() != std::strlen(kinds)) return {};
    for (std::size_t i = 0; i < given.size(); ++i) {
      const unsigned kind = KindOf(given[i]);
      const bool fits = kinds[i] == 'f' ? kind == 0 && given[i] != nullptr : kinds[i] == 'p' ? PipeOf(given[i]) != nullptr
                                                                                             : kind == 3;
      if (!fits) return {};
    }
    return given;
  }
  uint64_t RandomNumber() override { return next_random++; }
  void Pause(uint32_t milliseconds) override { paused_ms += milliseconds; }
};

}  // namespace rq::test
