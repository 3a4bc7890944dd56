#include "common/random.h"

namespace wmbls {
namespace {

// 32-bit LCG (Numerical Recipes constants); the top 24 bits make the fraction.
class LcgRandom : public RandomSource {
 public:
  void Seed(int32_t seed) override { state_ = static_cast<uint32_t>(seed) ^ 0x5DEECE66u; }
  double Fraction() override {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 16777216.0;
  }

 private:
  uint32_t state_ = 0x12345678u;
};

}  // namespace

std::unique_ptr<RandomSource> MakeRandomSource() { return std::make_unique<LcgRandom>(); }

}  // namespace wmbls
