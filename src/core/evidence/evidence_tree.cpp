#include "core/evidence/evidence_tree.h"

namespace tessaly {
namespace {

// The image name rules between a walk and the sink.
class RuleVisitor final : public EvidenceVisitor {
  public:
    explicit RuleVisitor(EvidenceSink& sink) : sink_(sink) {}
    NameVerdict judge(std::string_view name, bool deleted) override {
        return JudgeImageName(name, deleted);
    }
    bool takesContent(std::string_view name, std::string_view head) override {
        return ContentQualifies(name, head);
    }
    void fileFound(const Source& file) override { sink_.fileFound(file); }
    void problem(const EvidenceProblem& problem) override { sink_.problem(problem); }

  private:
    EvidenceSink& sink_;
};

}  // namespace

void SearchEvidenceTree(EvidenceTree& tree, EvidenceSink& sink, const std::atomic<bool>& stop) {
    RuleVisitor visitor(sink);
    tree.walk(visitor, stop);
}

}  // namespace tessaly
