// A random source that hands out exact draws, so a test gets exact tasks.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "exercise.h"

class ScriptedRandom : public exercise::RandomSource {
 public:
  explicit ScriptedRandom(std::vector<int> draws = {}) : draws_(std::move(draws)) {}

  void Seed() override { ++seeds; }
  int Draw() override {
    if (next_ >= draws_.size()) throw std::logic_error("ScriptedRandom ran out of draws");
    return draws_[next_++];
  }

  void Append(std::initializer_list<int> more) { draws_.insert(draws_.end(), more); }
  std::size_t used() const { return next_; }

  int seeds = 0;

 private:
  std::vector<int> draws_;
  std::size_t next_ = 0;
};
