// Random fractions for the shop's draws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace wmbls {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Seed(int32_t seed) = 0;
  // A uniform number in [0, 1).
  virtual double Fraction() = 0;
};

// A small linear congruential generator, seeded once per visit.
std::unique_ptr<RandomSource> MakeRandomSource();

// Gives the listed fractions in turn (the last one repeats); for tests.
class FixedRandom : public RandomSource {
 public:
  explicit FixedRandom(std::vector<double> fractions) : fractions_(std::move(fractions)) {}
  void Seed(int32_t) override {}
  double Fraction() override {
    if (fractions_.empty()) return 0;
    double value = fractions_[next_ < fractions_.size() ? next_ : fractions_.size() - 1];
    ++next_;
    return value;
  }

 private:
  std::vector<double> fractions_;
  size_t next_ = 0;
};

}  // namespace wmbls
