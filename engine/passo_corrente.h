#pragma once
// The pass of a run under way, by name: each long pass of a run names itself for its length, so
// that a test or a benchmark can act during a given one (a close during the merge, during the
// finishing) without reading the engine's state. Passes nest: the innermost names the moment.
// The window's thread alone runs them.
namespace kyx {

class Passo_Corrente {
 public:
  explicit Passo_Corrente(const char* nome) : prima_(nome_) { nome_ = nome; }
  ~Passo_Corrente() { nome_ = prima_; }
  Passo_Corrente(const Passo_Corrente&) = delete;
  Passo_Corrente& operator=(const Passo_Corrente&) = delete;

  // The innermost pass under way ("" between passes).
  static const char* Nome() { return nome_; }

 private:
  const char* prima_;
  static inline const char* nome_ = "";
};

}  // namespace kyx
