#pragma once
// The pass of a run under way, by name: each long pass of a run names itself for its length, so
// that a test or a benchmark can act during a given one (a close during the merge, during the
// finishing) without reading the engine's state. Passes nest: the innermost names the moment.
// The window's thread alone runs them.
#include <functional>

namespace kyx {

class Passo_Corrente {
 public:
  explicit Passo_Corrente(const char* nome) : prima_(nome_) {
    nome_ = nome;
    if (Al_Via) Al_Via(nome);
  }
  ~Passo_Corrente() { nome_ = prima_; }
  Passo_Corrente(const Passo_Corrente&) = delete;
  Passo_Corrente& operator=(const Passo_Corrente&) = delete;

  // The innermost pass under way ("" between passes).
  static const char* Nome() { return nome_; }

  // When set, told the name of every pass as it begins (a test sees which passes a run made).
  static inline std::function<void(const char*)> Al_Via;

 private:
  const char* prima_;
  static inline const char* nome_ = "";
};

}  // namespace kyx
