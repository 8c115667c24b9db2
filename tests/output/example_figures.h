// Figures shaped like the planning command's: power against the number of
// actually negative cases for three alphas, approximate and exact, with the
// sizes reaching targets of 0.8 and 0.9 marked; and a simulation's points with
// their Monte Carlo error bars beside the predicted curves. The power curves
// are those of a two-sided z test, 1 - Phi(z(1 - alpha/2) - delta sqrt(n)),
// so the figures look like real ones without depending on the core.
#pragma once

#include "output/plot/plot.h"

namespace deruvive::plot::testing {

inline constexpr const char* kParameterTitle =
    "aX=1.50 bX=0.80 aY=1.20 bY=1.10 r-=0.30 r+=0.50 ratio=1";

// Three panels (bivariate, area, TPF at FPF = 0.10), 3 alphas x 2 methods,
// targets 0.8 and 0.9, the twelve sizes marked in each panel.
Figure ThreePanelFigure();

// Eight panels: bivariate, area and the TPF at six FPFs.
Figure EightPanelFigure();

// Three panels of predicted curves and simulated points with error bars.
Figure SimulationFigure();

// One panel, one alpha, both methods.
Figure SinglePanelFigure();

}  // namespace deruvive::plot::testing
