// Operators of program texts: the value layer's rules.
#include "rt/lang/nodes.h"
#include "rt/value/operators.h"

namespace rt::lang::detail {

// Maps binary operator codes onto the value layer's functions, so what operands they accept is
// decided there. Comparisons come back wrapped as logical Values, with Ne as the plain negation of
// Eq, and a code without a binary form throws.
Value applyBinary(Op op, const Value& a, const Value& b) {
  switch (op) {
    case Op::Add: return op::add(a, b);
    case Op::Sub: return op::sub(a, b);
    case Op::Mul: return op::mul(a, b);
    case Op::Div: return op::div(a, b);
    case Op::Mod: return op::mod(a, b);
    case Op::Pow: return op::power(a, b);
    case Op::Eq: return Value(op::equals(a, b));
    case Op::ExactEq: return Value(op::exactlyEquals(a, b));
    case Op::Ne: return Value(!op::equals(a, b));
    case Op::Lt: return Value(op::less(a, b));
    case Op::Le: return Value(op::lessEq(a, b));
    case Op::Gt: return Value(op::greater(a, b));
    case Op::Ge: return Value(op::greaterEq(a, b));
    case Op::Contains: return Value(op::contains(a, b));
    default: break;
  }
  throw Error(ErrorCode::Generic, "Not a binary operator");
}

// Whatever is not Neg takes the unary plus path: a number comes back unchanged, another type
// raises an Argument error.
Value applyUnary(Op op, const Value& a) {
  if (op == Op::Neg) return op::neg(a);
  if (!a.isNumber()) throw Error(ErrorCode::Argument, "Numeric value expected", "+", {a});
  return a;
}

}  // namespace rt::lang::detail
