#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The codec floor of a comparison: inflating the two input sheets and deflating the report's
// worksheet and shared-string XML, with ISA-L's igzip at the writer's level (1), one part after
// the other on one thread. What no program that reads those sheets and writes that report with
// the same codec can do in less; benchmarks quote whole runs against it.
namespace bench {

class CodecFloor {
 public:
  // Takes the deflated bytes of `input_parts` from the zip file `input` and the XML of every
  // worksheet and the shared strings of the report `report`, into memory. Throws on a part that
  // is missing or not deflated.
  CodecFloor(const std::filesystem::path& input, const std::vector<std::string>& input_parts,
             const std::filesystem::path& report);

  // Does the codec's work once; returns its seconds.
  double run() const;

  // The bytes inflated and deflated, for a check that the work was done.
  std::size_t inflated_bytes() const { return inflated_; }
  std::size_t report_xml_bytes() const;

 private:
  std::vector<std::string> deflated_inputs_;
  std::vector<std::size_t> input_sizes_;
  std::vector<std::string> report_parts_;
  std::size_t inflated_ = 0;
};

}  // namespace bench
