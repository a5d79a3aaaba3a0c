// The catalogue's registries: asset classes with their model, family and
// pricing tables, and the time settings record.
//
// Each table below states its menu order: a model, family or pricing appears
// in its table once its record is built, at the position the table gives it
// (the record of model X is X_model, of pricing X is X_pricing).
#include <cstdio>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "mod/ACDP1D/ACDP1D_STD/acdp1d_std.h"
#include "mod/ACDP1D/acdp1d.h"
#include "mod/AFFINE3D/AFFINE3D_STDi/affine3d_stdi.h"
#include "mod/AFFINE3D/affine3d.h"
#include "mod/ALSABR11D/ALSABR11D_STD/alsabr11d_std.h"
#include "mod/ALSABR11D/alsabr11d.h"
#include "mod/ALSABR21D/ALSABR21D_STD/alsabr21d_std.h"
#include "mod/ALSABR21D/alsabr21d.h"
#include "mod/BERGOMI2D/BERGOMI2D_STD/bergomi2d_std.h"
#include "mod/BERGOMI2D/bergomi2d.h"
#include "mod/BERGOMIREV2D/BERGOMIREV2D_STD/bergomirev2d_std.h"
#include "mod/BERGOMIREV2D/BERGOMIREV2D_VOL/bergomirev2d_vol.h"
#include "mod/BERGOMIREV2D/bergomirev2d.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"
#include "mod/BHARCHIARELLA1D/bharchiarella1d.h"
#include "mod/BLACKKARASINSKI1D/BLACKKARASINSKI1D_STDi/blackkarasinski1d_stdi.h"
#include "mod/BLACKKARASINSKI1D/blackkarasinski1d.h"
#include "mod/BLACK_COX_EXTENDED/BLACK_COX_EXTENDED_STDc/black_cox_extended_stdc.h"
#include "mod/BLACK_COX_EXTENDED/black_cox_extended.h"
#include "mod/BMSPECTRALY_NEGATIVE1D/BMSPECTRALY_NEGATIVE1D_STD/bmspectraly_negative1d_std.h"
#include "mod/BMSPECTRALY_NEGATIVE1D/bmspectraly_negative1d.h"
#include "mod/BNS/BNS_STD/bns_std.h"
#include "mod/BNS/bns.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"
#include "mod/BS1D/BS1D_STDz/bs1d_stdz.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BS1D_DEFAULT/BS1D_DEFAULT_STDr/bs1d_default_stdr.h"
#include "mod/BS1D_DEFAULT/bs1d_default.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"
#include "mod/BS2D/BS2D_STD2Dg/bs2d_std2dg.h"
#include "mod/BS2D/bs2d.h"
#include "mod/BSCIR2D/BSCIR2D_STD/bscir2d_std.h"
#include "mod/BSCIR2D/BSCIR2D_STDa/bscir2d_stda.h"
#include "mod/BSCIR2D/bscir2d.h"
#include "mod/BSDISDIV1D/BSDISDIV1D_STD/bsdisdiv1d_std.h"
#include "mod/BSDISDIV1D/bsdisdiv1d.h"
#include "mod/BSHW1D/BSHW1D_STD/bshw1d_std.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_stda.h"
#include "mod/BSHW1D/bshw1d.h"
#include "mod/BSND/BSND_STDND/bsnd_stdnd.h"
#include "mod/BSND/bsnd.h"
#include "mod/BSND_DEFAULT/BSND_DEFAULT_STDNDr/bsnd_default_stdndr.h"
#include "mod/BSND_DEFAULT/bsnd_default.h"
#include "mod/CEV1D/CEV1D_STD/cev1d_std.h"
#include "mod/CEV1D/cev1d.h"
#include "mod/CGMY1D/CGMY1D_LIM/cgmy1d_lim.h"
#include "mod/CGMY1D/CGMY1D_PAD/cgmy1d_pad.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"
#include "mod/CGMY1D/CGMY1D_STDg/cgmy1d_stdg.h"
#include "mod/CGMY1D/CGMY1D_STDr/cgmy1d_stdr.h"
#include "mod/CGMY1D/cgmy1d.h"
#include "mod/CIR1D/CIR1D_PAD/cir1d_pad.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"
#include "mod/CIR1D/cir1d.h"
#include "mod/CIR2D/CIR2D_STDi/cir2d_stdi.h"
#include "mod/CIR2D/cir2d.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"
#include "mod/CIRPP1D/cirpp1d.h"
#include "mod/CIRPP2D/CIRPP2D_STDc/cirpp2d_stdc.h"
#include "mod/CIRPP2D/cirpp2d.h"
#include "mod/COPULA/COPULA_STDNDc/copula_stdndc.h"
#include "mod/COPULA/copula.h"
#include "mod/DOUBLEHES1D/DOUBLEHES1D_STD/doublehes1d_std.h"
#include "mod/DOUBLEHES1D/DOUBLEHES1D_VOL/doublehes1d_vol.h"
#include "mod/DOUBLEHES1D/doublehes1d.h"
#include "mod/DPS/DPS_STD/dps_std.h"
#include "mod/DPS/dps.h"
#include "mod/DUP1D/DUP1D_STD/dup1d_std.h"
#include "mod/DUP1D/dup1d.h"
#include "mod/DYNAMIC/DYNAMIC_STDNDc/dynamic_stdndc.h"
#include "mod/DYNAMIC/DYNAMIC_STDc/dynamic_stdc.h"
#include "mod/FPS1D/FPS1D_STD/fps1d_std.h"
#include "mod/FPS1D/fps1d.h"
#include "mod/FPS2D/FPS2D_STD/fps2d_std.h"
#include "mod/FPS2D/fps2d.h"
#include "mod/GARCH1D/GARCH1D_STD/garch1d_std.h"
#include "mod/GARCH1D/garch1d.h"
#include "mod/GUYON1D/GUYON1D_STD/guyon1d_std.h"
#include "mod/GUYON1D/guyon1d.h"
#include "mod/GUYON2D/GUYON2D_STD2D/guyon2d_std2d.h"
#include "mod/GUYON2D/guyon2d.h"
#include "mod/HAWKES_INTENSITY/HAWKES_INTENSITY_STDNDc/hawkes_intensity_stdndc.h"
#include "mod/HAWKES_TRADING/HAWKES_TRADING_STDt/hawkes_trading_stdt.h"
#include "mod/HAWKES_TRADING/hawkes_trading.h"
#include "mod/HES1D/HES1D_LIM/hes1d_lim.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/HES1D_STDa/hes1d_stda.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"
#include "mod/HES1D/hes1d.h"
#include "mod/HES1D_DEFAULT/HES1D_DEFAULT_STDr/hes1d_default_stdr.h"
#include "mod/HES1D_DEFAULT/hes1d_default.h"
#include "mod/HES1D_MULTIFACTOR/HES1D_MULTIFACTOR_STD/hes1d_multifactor_std.h"
#include "mod/HES1D_MULTIFACTOR/hes1d_multifactor.h"
#include "mod/HES1D_SLV/HES1D_SLV_STD/hes1d_slv_std.h"
#include "mod/HES1D_SLV/hes1d_slv.h"
#include "mod/HES4over2/HES4over2_STD/hes4over2_std.h"
#include "mod/HES4over2/hes4over2.h"
#include "mod/HESCIR1D/HESCIR1D_STD/hescir1d_std.h"
#include "mod/HESCIR1D/hescir1d.h"
#include "mod/HESHW1D/HESHW1D_STD/heshw1d_std.h"
#include "mod/HESHW1D/heshw1d.h"
#include "mod/HESHW2D/HESHW2D_STD/heshw2d_std.h"
#include "mod/HESHW2D/heshw2d.h"
#include "mod/HESVASICEK1D/HESVASICEK1D_STD/hesvasicek1d_std.h"
#include "mod/HESVASICEK1D/hesvasicek1d.h"
#include "mod/HESVASICEK2D/HESVASICEK2D_STD/hesvasicek2d_std.h"
#include "mod/HESVASICEK2D/hesvasicek2d.h"
#include "mod/HHW4D/HHW4D_STDf/hhw4d_stdf.h"
#include "mod/HHW4D/HHW4D_STDx/hhw4d_stdx.h"
#include "mod/HHW4D/hhw4d.h"
#include "mod/HK1D/HK1D_STDi/hk1d_stdi.h"
#include "mod/HK1D/hk1d.h"
#include "mod/HULLWHITE1D/HULLWHITE1D_STDi/hullwhite1d_stdi.h"
#include "mod/HULLWHITE1D/hullwhite1d.h"
#include "mod/HULLWHITE1DGENERALIZED/HULLWHITE1DGENERALIZED_STDi/hw1dg_stdi.h"
#include "mod/HULLWHITE1DGENERALIZED/hullwhite1dgeneralized.h"
#include "mod/HULLWHITE2D/HULLWHITE2D_STDi/hullwhite2d_stdi.h"
#include "mod/HULLWHITE2D/hullwhite2d.h"
#include "mod/HWSV1D/HWSV1D_STD/hwsv1d_std.h"
#include "mod/HWSV1D/HWSV1D_VOL/hwsv1d_vol.h"
#include "mod/HWSV1D/hwsv1d.h"
#include "mod/INFLATION_LMM_HESTON1D/INFLATION_LMM_HESTON1D_STDf/inflation_lmm_heston1d_stdf.h"
#include "mod/INFLATION_LMM_HESTON1D/inflation_lmm_heston1d.h"
#include "mod/JARROWYILDIRIM1D/JARROWYILDIRIM1D_STDf/jarrowyildirim1d_stdf.h"
#include "mod/JARROWYILDIRIM1D/jarrowyildirim1d.h"
#include "mod/JUMP1D/JUMP1D_STDg/jump1d_stdg.h"
#include "mod/JUMP1D/jump1d.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"
#include "mod/KOU1D/KOU1D_PAD/kou1d_pad.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"
#include "mod/KOU1D/KOU1D_STDa/kou1d_stda.h"
#include "mod/KOU1D/kou1d.h"
#include "mod/LIBOR_AFFINE_CIR1D/LIBOR_AFFINE_CIR1D_STDi/libor_affine_cir1d_stdi.h"
#include "mod/LIBOR_AFFINE_CIR1D/libor_affine_cir1d.h"
#include "mod/LIBOR_AFFINE_GOU1D/LIBOR_AFFINE_GOU1D_STDi/libor_affine_gou1d_stdi.h"
#include "mod/LIBOR_AFFINE_GOU1D/libor_affine_gou1d.h"
#include "mod/LMM1D/LMM1D_EXOi/lmm1d_exoi.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"
#include "mod/LMM1D/lmm1d.h"
#include "mod/LMM1D_CGMY/LMM1D_CGMY_STDi/lmm1d_cgmy_stdi.h"
#include "mod/LMM1D_CGMY/lmm1d_cgmy.h"
#include "mod/LMM_HESTON1D/LMM_HESTON1D_STDi/lmm_heston1d_stdi.h"
#include "mod/LMM_HESTON1D/lmm_heston1d.h"
#include "mod/LMM_JUMP1D/LMM_JUMP1D_STDi/lmm_jump1d_stdi.h"
#include "mod/LMM_JUMP1D/lmm_jump1d.h"
#include "mod/LMM_STOCHVOL_PITERBARG/LMM_STOCHVOL_PITERBARG_STDi/lmm_stochvol_piterbarg_stdi.h"
#include "mod/LMM_STOCHVOL_PITERBARG/lmm_stochvol_piterbarg.h"
#include "mod/LOCAL_VOL/LOCAL_VOL_CALLABLE/local_vol_callable.h"
#include "mod/LOCAL_VOL/local_vol.h"
#include "mod/LOCVOLHW1D/LOCVOLHW1D_STD/locvolhw1d_std.h"
#include "mod/LOCVOLHW1D/locvolhw1d.h"
#include "mod/LRSHJM1D/LRSHJM1D_STDi/lrshjm1d_stdi.h"
#include "mod/LRSHJM1D/lrshjm1d.h"
#include "mod/MER1D/MER1D_LIM/mer1d_lim.h"
#include "mod/MER1D/MER1D_PAD/mer1d_pad.h"
#include "mod/MER1D/MER1D_STD/mer1d_std.h"
#include "mod/MER1D/MER1D_STDa/mer1d_stda.h"
#include "mod/MER1D/mer1d.h"
#include "mod/MER1DLOCVOL/MER1DLOCVOL_STD/mer1dlocvol_std.h"
#include "mod/MER1DLOCVOL/mer1dlocvol.h"
#include "mod/MER2D/MER2D_STD2D/mer2d_std2d.h"
#include "mod/MER2D/mer2d.h"
#include "mod/MERHES1D/MERHES1D_LIM/merhes1d_lim.h"
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"
#include "mod/MERHES1D/MERHES1D_VOL/merhes1d_vol.h"
#include "mod/MERHES1D/merhes1d.h"
#include "mod/MERHES1D_DEFAULT/MERHES1D_DEFAULT_STDr/merhes1d_default_stdr.h"
#include "mod/MERHES1D_DEFAULT/merhes1d_default.h"
#include "mod/MRC30D/MRC30D_STDND/mrc30d_stdnd.h"
#include "mod/MRC30D/mrc30d.h"
#include "mod/NIG1D/NIG1D_LIM/nig1d_lim.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/NIG1D/NIG1D_STD/nig1d_std.h"
#include "mod/NIG1D/NIG1D_STDa/nig1d_stda.h"
#include "mod/NIG1D/nig1d.h"
#include "mod/NIG1FACT1D/NIG1FACT1D_STD/nig1fact1d_std.h"
#include "mod/NIG1FACT1D/nig1fact1d.h"
#include "mod/NONPAR1D/NONPAR1D_VOL/nonpar1d_vol.h"
#include "mod/NONPAR1D/nonpar1d.h"
#include "mod/OU1D/OU1D_STD/ou1d_std.h"
#include "mod/OU1D/ou1d.h"
#include "mod/PUREJUMP1D/PUREJUMP1D_PAD/purejump1d_pad.h"
#include "mod/PUREJUMP1D/purejump1d.h"
#include "mod/QTSM2D/QTSM2D_STDi/qtsm2d_stdi.h"
#include "mod/QTSM2D/qtsm2d.h"
#include "mod/ROUGHBERGOMI2D/ROUGHBERGOMI2D_STD/roughbergomi2d_std.h"
#include "mod/ROUGHBERGOMI2D/roughbergomi2d.h"
#include "mod/RSKOU1D/RSKOU1D_LIM/rskou1d_lim.h"
#include "mod/RSKOU1D/RSKOU1D_STD/rskou1d_std.h"
#include "mod/RSKOU1D/rskou1d.h"
#include "mod/RSTEMPEREDSTABLE1D/RSTEMPEREDSTABLE1D_LIM/rstemperedstable1d_lim.h"
#include "mod/RSTEMPEREDSTABLE1D/RSTEMPEREDSTABLE1D_STD/rstemperedstable1d_std.h"
#include "mod/RSTEMPEREDSTABLE1D/rstemperedstable1d.h"
#include "mod/SABR1D/SABR1D_STD/sabr1d_std.h"
#include "mod/SABR1D/sabr1d.h"
#include "mod/SCHWARTZ/SCHWARTZ_STDi/schwartz_stdi.h"
#include "mod/SCHWARTZ/schwartz.h"
#include "mod/SCHWARTZTROLLE/SCHWARTZTROLLE_STDg/schwartztrolle_stdg.h"
#include "mod/SCHWARTZTROLLE/schwartztrolle.h"
#include "mod/SCOTT1D/SCOTT1D_STD/scott1d_std.h"
#include "mod/SCOTT1D/scott1d.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/SG1D/sg1d.h"
#include "mod/SLI/SLI_STDNDc/sli_stdndc.h"
#include "mod/SLI/sli.h"
#include "mod/STATIC_MERTON/STATIC_MERTON_STDr/static_merton_stdr.h"
#include "mod/STATIC_MERTON/static_merton.h"
#include "mod/STEIN1D/STEIN1D_STD/stein1d_std.h"
#include "mod/STEIN1D/stein1d.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_LIM/temperedstable1d_lim.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_VOL/temperedstable1d_vol.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"
#include "mod/TIMEHES1D/TIMEHES1D_STD/timehes1d_std.h"
#include "mod/TIMEHES1D/timehes1d.h"
#include "mod/TWOHYPERGEOMETRIC1D/TWOHYPERGEOMETRIC1D_STD/twohypergeometric1d_std.h"
#include "mod/TWOHYPERGEOMETRIC1D/twohypergeometric1d.h"
#include "mod/UVM1D/UVM1D_PAD/uvm1d_pad.h"
#include "mod/UVM1D/UVM1D_STD/uvm1d_std.h"
#include "mod/UVM1D/uvm1d.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_LIM/variancegamma1d_lim.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/variancegamma1d_pad.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STDa/variancegamma1d_stda.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"
#include "mod/VARIANCEGAMMA2D/VARIANCEGAMMA2D_STD2Dg/variancegamma2d_std2dg.h"
#include "mod/VARIANCEGAMMA2D/variancegamma2d.h"
#include "mod/VARSWAP3D/VARSWAP3D_STD/varswap3d_std.h"
#include "mod/VARSWAP3D/varswap3d.h"
#include "mod/VASICEK1D/VASICEK1D_STDi/vasicek1d_stdi.h"
#include "mod/VASICEK1D/vasicek1d.h"
#include "mod/WISHART2D/WISHART2D_STD2D/wishart2d_std2d.h"
#include "mod/WISHART2D/WISHART2D_VOL/wishart2d_vol.h"
#include "mod/WISHART2D/wishart2d.h"
#include "opt/CALLABLE/CALLABLE.h"
#include "opt/DOUBLIM/DOUBLIM.h"
#include "opt/EXOi/EXOi.h"
#include "opt/LIM/LIM.h"
#include "opt/LIMDISC/LIMDISC.h"
#include "opt/PAD/PAD.h"
#include "opt/STD/STD.h"
#include "opt/STD2D/STD2D.h"
#include "opt/STD2Dg/STD2Dg.h"
#include "opt/STDND/STDND.h"
#include "opt/STDNDc/STDNDc.h"
#include "opt/STDNDr/STDNDr.h"
#include "opt/STDa/STDa.h"
#include "opt/STDc/STDc.h"
#include "opt/STDf/STDf.h"
#include "opt/STDg/STDg.h"
#include "opt/STDi/STDi.h"
#include "opt/STDr/STDr.h"
#include "opt/STDt/STDt.h"
#include "opt/STDx/STDx.h"
#include "opt/STDz/STDz.h"
#include "opt/VOL/VOL.h"

// Gathers the catalogue into tables that start from quorvel_assets, where each row joins an
// asset's name and key letter to its models, its option families and its pricings. Those tables
// end with a null entry instead of carrying a length. Model and pricing tables hold addresses, so
// a model listed under several assets is one record with one set of parameters. The rest of the
// code sets up the timing settings: computation_time_info starts with empty arrays, TimeInfo_Init
// fills them from the kTime lists, and Chk_TimeInfo_OK reads them back through slots built on the
// same list, so the initialiser has to run before the settings mean anything.
int _interactive_call = 0;

// clang-format off
Model *models_e_bs[] = {
    &BS1D_model,
    &BSDISDIV1D_model,
    &BS2D_model,
    &BSND_model,
    &BSHW1D_model,
    &BSCIR2D_model,
    &CEV1D_model,
    &DUP1D_model,
    &LOCAL_VOL_model,
    &LOCVOLHW1D_model,
    &ACDP1D_model,
    nullptr};
// clang-format on
// clang-format off
Model *models_e_j[] = {
    &MER1D_model,
    &MER2D_model,
    &MER1DLOCVOL_model,
    &KOU1D_model,
    &VARIANCEGAMMA1D_model,
    &NIG1D_model,
    &TEMPEREDSTABLE1D_model,
    &CGMY1D_model,
    &PUREJUMP1D_model,
    &RSKOU1D_model,
    &RSTEMPEREDSTABLE1D_model,
    &BMSPECTRALY_NEGATIVE1D_model,
    nullptr};
// clang-format on
// clang-format off
Model *models_e_sv[] = {
    &HES1D_model,
    &HES4over2_model,
    &HES1D_SLV_model,
    &TIMEHES1D_model,
    &DOUBLEHES1D_model,
    &HES1D_MULTIFACTOR_model,
    &HWSV1D_model,
    &SCOTT1D_model,
    &STEIN1D_model,
    &ALSABR11D_model,
    &ALSABR21D_model,
    &SABR1D_model,
    &GARCH1D_model,
    &FPS1D_model,
    &FPS2D_model,
    &HESCIR1D_model,
    &HESHW1D_model,
    &HESHW2D_model,
    &HESVASICEK1D_model,
    &HESVASICEK2D_model,
    &WISHART2D_model,
    &MERHES1D_model,
    &BNS_model,
    &DPS_model,
    &NONPAR1D_model,
    &VARSWAP3D_model,
    &MRC30D_model,
    &BERGOMI2D_model,
    &BERGOMIREV2D_model,
    &UVM1D_model,
    &TWOHYPERGEOMETRIC1D_model,
    &GUYON1D_model,
    &GUYON2D_model,
    &ROUGHBERGOMI2D_model,
    nullptr};
// clang-format on
// clang-format off
Model *models_i[] = {
    &Vasicek1D_model,
    &Cir1D_model,
    &HullWhite1D_model,
    &HullWhite1DGeneralized_model,
    &CirPP1D_model,
    &BlackKarasinski1D_model,
    &SG1D_model,
    &LRSHJM1D_model,
    &BharChiarella1D_model,
    &HK1D_model,
    &LMM1D_model,
    &LMM_HESTON1D_model,
    &LMM_JUMP1D_model,
    &LMM1D_CGMY_model,
    &LMM_STOCHVOL_PITERBARG_model,
    &LIBOR_AFFINE_CIR1D_model,
    &LIBOR_AFFINE_GOU1D_model,
    &HullWhite2D_model,
    &Cir2D_model,
    &QTSM2D_model,
    &Affine3D_model,
    nullptr};
// clang-format on
// clang-format off
Model *models_c[] = {
    &BLACK_COX_EXTENDED_model,
    &CirPP2D_model,
    &COPULA_model,
    &DYNAMIC_model,
    &HAWKES_INTENSITY_model,
    &SLI_model,
    nullptr};
// clang-format on
// clang-format off
Model *models_f[] = {
    &JarrowYildirim1D_model,
    &INFLATION_LMM_HESTON1D_model,
    &HHW4D_model,
    nullptr};
// clang-format on
// clang-format off
Model *models_g[] = {
    &JUMP1D_model,
    &CGMY1D_model,
    &NIG1FACT1D_model,
    &OU1D_model,
    &BS2D_model,
    &VARIANCEGAMMA2D_model,
    &SCHWARTZTROLLE_model,
    &SCHWARTZ_model,
    nullptr};
// clang-format on
// clang-format off
Model *models_a[] = {
    &BS1D_model,
    &BSHW1D_model,
    &BSCIR2D_model,
    &HES1D_model,
    &MER1D_model,
    &MER2D_model,
    &KOU1D_model,
    &VARIANCEGAMMA1D_model,
    &NIG1D_model,
    nullptr};
// clang-format on
// clang-format off
Model *models_r[] = {
    &CGMY1D_model,
    &STATIC_MERTON_model,
    &BS1D_DEFAULT_model,
    &BSND_DEFAULT_model,
    &HES1D_DEFAULT_model,
    &MERHES1D_DEFAULT_model,
    nullptr};
// clang-format on
// clang-format off
Model *models_x[] = {
    &HHW4D_model,
    nullptr};
// clang-format on
Model *models_t[] = {&HAWKES_TRADING_model, nullptr};

// One table serves the three equity rows of quorvel_assets, so adding, moving or removing a family
// changes all three at once. Some families have few pricings behind them: by the names in
// pricings_e, LIMDISC and DOUBLIM go only with BS1D, and CALLABLE only with LOCAL_VOL, all in
// models_e_bs. Under the other two equity assets these families are still listed, although no
// model there has a pricing for them. The closing nullptr is the only mark of the end and must
// stay last.
Family families_e[] = {STD_family, LIM_family,   LIMDISC_family, DOUBLIM_family,  PAD_family,
                       VOL_family, STD2D_family, STDND_family,   CALLABLE_family, nullptr};
// Nearly all of pricings_i belongs to STDi. EXOi is there for LMM1D_EXOi_pricing and PAD for
// Cir1D_PAD_pricing, so dropping either family would leave that pricing without its family in this
// asset. PAD_family is the same definition that families_e lists, and a change to it reaches the
// equity assets too.
Family families_i[] = {STDi_family, EXOi_family, PAD_family, nullptr};
// The two families divide pricings_c: STDc goes with CirPP2D, DYNAMIC and BLACK_COX_EXTENDED,
// STDNDc with COPULA, DYNAMIC, HAWKES_INTENSITY and SLI. DYNAMIC is in both groups, so its one
// model record has two pricings, and a family must be known as well as a model to pick between
// them.
Family families_c[] = {STDc_family, STDNDc_family, nullptr};
// The three pricings of pricings_f all belong to this family. HHW4D_model is also listed in
// models_x, where its pricing is of family STDx instead; the asset's family table is what keeps
// the two uses of that model apart.
Family families_f[] = {STDf_family, nullptr};
// Energy mixes families of its own with two used elsewhere: STD, also in families_e, is needed by
// NIG1FACT1D_STD_pricing and OU1D_STD_pricing, and STDi, also in families_i, by
// SCHWARTZ_STDi_pricing. An edit to either shared family therefore has to suit the equity or
// interest pricings as well as these.
Family families_g[] = {STD_family, STDg_family, STD2Dg_family, STDi_family, nullptr};
// STDz is present for a single pricing, BS1D_STDz_pricing; the other eight entries of pricings_a
// are of family STDa. BS1D_model thus has a pricing in each family of this asset.
Family families_a[] = {STDa_family, STDz_family, nullptr};
// STDNDr is matched by BSND_DEFAULT_STDNDr_pricing alone, and the other five entries of pricings_r
// are of family STDr. CGMY1D_model appears here as well as under jumps and energy, and what
// differs between those assets is the family it is priced with.
Family families_r[] = {STDr_family, STDNDr_family, nullptr};
// Goes with the one entry of pricings_x, HHW4D_STDx_pricing, whose model is the same record that
// models_f lists for inflation.
Family families_x[] = {STDx_family, nullptr};
// Even a table of one family needs its nullptr, since nothing in the asset row tells how many
// entries follow.
Family families_t[] = {STDt_family, nullptr};

// clang-format off
Pricing *pricings_e[] = {
    &BS1D_STD_pricing,
    &BS1D_LIM_pricing,
    &BS1D_LIMDISC_pricing,
    &BS1D_PAD_pricing,
    &BS1D_DOUBLIM_pricing,
    &BSDISDIV1D_STD_pricing,
    &BS2D_STD2D_pricing,
    &BSND_STDND_pricing,
    &BSHW1D_STD_pricing,
    &BSCIR2D_STD_pricing,
    &CEV1D_STD_pricing,
    &PUREJUMP1D_PAD_pricing,
    &DUP1D_STD_pricing,
    &MER1D_STD_pricing,
    &MER1D_LIM_pricing,
    &MER1D_PAD_pricing,
    &MER2D_STD2D_pricing,
    &MER1DLOCVOL_STD_pricing,
    &HES1D_STD_pricing,
    &HES1D_LIM_pricing,
    &HES1D_PAD_pricing,
    &HES1D_VOL_pricing,
    &HES4over2_STD_pricing,
    &HES1D_SLV_STD_pricing,
    &DOUBLEHES1D_STD_pricing,
    &DOUBLEHES1D_VOL_pricing,
    &TIMEHES1D_STD_pricing,
    &HES1D_MULTIFACTOR_STD_pricing,
    &HWSV1D_STD_pricing,
    &HWSV1D_VOL_pricing,
    &SCOTT1D_STD_pricing,
    &STEIN1D_STD_pricing,
    &ALSABR11D_STD_pricing,
    &ALSABR21D_STD_pricing,
    &SABR1D_STD_pricing,
    &GARCH1D_STD_pricing,
    &BNS_STD_pricing,
    &DPS_STD_pricing,
    &FPS1D_STD_pricing,
    &FPS2D_STD_pricing,
    &HESCIR1D_STD_pricing,
    &HESHW1D_STD_pricing,
    &HESHW2D_STD_pricing,
    &HESVASICEK1D_STD_pricing,
    &HESVASICEK2D_STD_pricing,
    &WISHART2D_STD2D_pricing,
    &WISHART2D_VOL_pricing,
    &MERHES1D_STD_pricing,
    &MERHES1D_LIM_pricing,
    &MERHES1D_PAD_pricing,
    &MERHES1D_VOL_pricing,
    &VARIANCEGAMMA1D_STD_pricing,
    &VARIANCEGAMMA1D_LIM_pricing,
    &VARIANCEGAMMA1D_PAD_pricing,
    &NIG1D_STD_pricing,
    &NIG1D_LIM_pricing,
    &NIG1D_PAD_pricing,
    &KOU1D_STD_pricing,
    &KOU1D_LIM_pricing,
    &KOU1D_PAD_pricing,
    &RSKOU1D_STD_pricing,
    &RSKOU1D_LIM_pricing,
    &TEMPEREDSTABLE1D_STD_pricing,
    &TEMPEREDSTABLE1D_LIM_pricing,
    &TEMPEREDSTABLE1D_VOL_pricing,
    &RSTEMPEREDSTABLE1D_STD_pricing,
    &RSTEMPEREDSTABLE1D_LIM_pricing,
    &CGMY1D_STD_pricing,
    &CGMY1D_PAD_pricing,
    &CGMY1D_LIM_pricing,
    &NONPAR1D_VOL_pricing,
    &VARSWAP3D_STD_pricing,
    &LOCAL_VOL_CALLABLE_pricing,
    &MRC30D_STDND_pricing,
    &BERGOMI2D_STD_pricing,
    &BERGOMIREV2D_STD_pricing,
    &BERGOMIREV2D_VOL_pricing,
    &UVM1D_STD_pricing,
    &UVM1D_PAD_pricing,
    &LOCVOLHW1D_STD_pricing,
    &ACDP1D_STD_pricing,
    &TWOHYPERGEOMETRIC1D_STD_pricing,
    &GUYON1D_STD_pricing,
    &GUYON2D_STD2D_pricing,
    &ROUGHBERGOMI2D_STD_pricing,
    &BMSPECTRALY_NEGATIVE1D_STD_pricing,
    nullptr};
// clang-format on
// clang-format off
Pricing *pricings_i[] = {
    &Vasicek1D_STDi_pricing,
    &Cir1D_STDi_pricing,
    &Cir1D_PAD_pricing,
    &HullWhite1D_STDi_pricing,
    &HullWhite1DGeneralized_STDi_pricing,
    &CirPP1D_STDi_pricing,
    &BlackKarasinski1D_STDi_pricing,
    &SG1D_STDi_pricing,
    &LRSHJM1D_STDi_pricing,
    &BharChiarella1D_STDi_pricing,
    &HK1D_STDi_pricing,
    &LMM1D_STDi_pricing,
    &LMM1D_EXOi_pricing,
    &LMM_HESTON1D_STDi_pricing,
    &LMM_JUMP1D_STDi_pricing,
    &LMM1D_CGMY_STDi_pricing,
    &LMM_STOCHVOL_PITERBARG_STDi_pricing,
    &HullWhite2D_STDi_pricing,
    &Cir2D_STDi_pricing,
    &QTSM2D_STDi_pricing,
    &Affine3D_STDi_pricing,
    &LIBOR_AFFINE_CIR1D_STDi_pricing,
    &LIBOR_AFFINE_GOU1D_STDi_pricing,
    nullptr};
// clang-format on
// clang-format off
Pricing *pricings_c[] = {
    &CirPP2D_STDc_pricing,
    &COPULA_STDNDc_pricing,
    &DYNAMIC_STDNDc_pricing,
    &DYNAMIC_STDc_pricing,
    &BLACK_COX_EXTENDED_STDc_pricing,
    &HAWKES_INTENSITY_STDNDc_pricing,
    &SLI_STDNDc_pricing,
    nullptr};
// clang-format on
// clang-format off
Pricing *pricings_f[] = {
    &JarrowYildirim1D_STDf_pricing,
    &INFLATION_LMM_HESTON1D_STDf_pricing,
    &HHW4D_STDf_pricing,
    nullptr};
// clang-format on
// clang-format off
Pricing *pricings_g[] = {
    &JUMP1D_STDg_pricing,
    &CGMY1D_STDg_pricing,
    &NIG1FACT1D_STD_pricing,
    &OU1D_STD_pricing,
    &BS2D_STD2Dg_pricing,
    &VARIANCEGAMMA2D_STD2Dg_pricing,
    &SCHWARTZTROLLE_STDg_pricing,
    &SCHWARTZ_STDi_pricing,
    nullptr};
// clang-format on
// clang-format off
Pricing *pricings_a[] = {
    &BS1D_STDa_pricing,
    &BSHW1D_STDa_pricing,
    &BSCIR2D_STDa_pricing,
    &HES1D_STDa_pricing,
    &MER1D_STDa_pricing,
    &KOU1D_STDa_pricing,
    &VARIANCEGAMMA1D_STDa_pricing,
    &NIG1D_STDa_pricing,
    &BS1D_STDz_pricing,
    nullptr};
// clang-format on
// clang-format off
Pricing *pricings_r[] = {
    &CGMY1D_STDr_pricing,
    &STATIC_MERTON_STDr_pricing,
    &BS1D_DEFAULT_STDr_pricing,
    &BSND_DEFAULT_STDNDr_pricing,
    &HES1D_DEFAULT_STDr_pricing,
    &MERHES1D_DEFAULT_STDr_pricing,
    nullptr};
// clang-format on
// clang-format off
Pricing *pricings_x[] = {
    &HHW4D_STDx_pricing,
    nullptr};
// clang-format on
Pricing *pricings_t[] = {&HAWKES_TRADING_STDt_pricing, nullptr};

// Each row gives the name, the models, the families, the pricings and the key letter, in that
// order. The equity rows differ only in name, models and key: MER1D_STD_pricing is reachable from
// the 'e' row through pricings_e, yet MER1D_model is not in models_e_bs, so the model table is
// what narrows the choice. The eleven keys are all different, and a new asset needs a letter not
// yet taken. The row with a null name and key '\0' marks the end, so new rows go above it; a new
// asset also needs its three tables defined earlier, each closed by nullptr.
QuorvelAsset quorvel_assets[] = {
    {"equity_Black_Scholes_type", models_e_bs, families_e, pricings_e, 'e'},
    {"equity_with_jumps", models_e_j, families_e, pricings_e, 'j'},
    {"equity_stochastic_volatility", models_e_sv, families_e, pricings_e, 'v'},
    {"interest", models_i, families_i, pricings_i, 'i'},
    {"credit", models_c, families_c, pricings_c, 'c'},
    {"inflation", models_f, families_f, pricings_f, 'f'},
    {"energy", models_g, families_g, pricings_g, 'g'},
    {"insurance", models_a, families_a, pricings_a, 'a'},
    {"risk", models_r, families_r, pricings_r, 'r'},
    {"FX", models_x, families_x, pricings_x, 'x'},
    {"trading", models_t, families_t, pricings_t, 't'},
    {nullptr, nullptr, nullptr, nullptr, '\0'},
};

namespace {

// The order of the rows is fixed by the TIME_INFO positions used for the slots below, so a row
// cannot be moved alone. The defaults pass Chk_TimeInfo_OK as they stand: choice 0 asks for the
// counts to be tested, and 10 and 1 are both positive. The third row is a long while the other two
// are ints, and the slot that reads a row has to name the same type.
constexpr QuorvelVarList kTimeParams =
    quorvel_list({quorvel_int_var("Choice", QUORVEL_INTEGERTYPE, 0),
                  quorvel_int_var("AveragingTimeWidth", QUORVEL_INTEGERTYPE, 10),
                  quorvel_long_var("NumberOfRuns", QUORVEL_COUNTTYPE, 1)});
// Stops the build when a row is added or removed without the TIME_INFO positions following. It
// compares counts only: two rows swapped would still give three, and it is the label passed to
// each slot that ties a position to its row.
static_assert(kTimeParams.n == TIME_INFO_NPAR);
// A slot stands for one place in the list and is called with a parameter array to read that place,
// as kTimeChoice(par) does in the check. Reading through it keeps position and value type in one
// spot instead of repeating them at each use.
constexpr auto kTimeChoice = quorvel_param<int>(kTimeParams, TIME_INFO_CHOICE, "Choice");
// Gives the number of batches whose times are averaged, 10 unless the user changes it. It is read
// as an int, as its row was built by quorvel_int_var.
constexpr auto kTimeAveragingWidth =
    quorvel_param<int>(kTimeParams, TIME_INFO_AVERAGING_WIDTH, "AveragingTimeWidth");
// Reads a long, unlike the two slots above, because its row was built by quorvel_long_var;
// changing one of the two means changing the other.
constexpr auto kTimeRuns = quorvel_param<long>(kTimeParams, TIME_INFO_RUNS, "NumberOfRuns");
// The single result, the mean time in milliseconds, takes the first result position. TimeInfo_Init
// copies this list into Res in the same loop that copies the parameters into Par.
constexpr QuorvelVarList kTimeResults = quorvel_list({quorvel_result("MeanTime(ms)")});

// Copies the default parameters and the result label into the record on the first call, and does
// nothing on later ones. It can therefore be called before each use without undoing what the user
// has set: a NumberOfRuns raised from 1 to 50 is still 50 after the next call. The lists are
// constants and are copied element by element, so editing the record leaves the defaults as they
// were.
int TimeInfo_Init(TimeInfo *ti) {
  // The flag belongs to the function and not to the record passed in, so it is shared by all calls
  // in the program: the first record given is the one that gets the defaults.
  // computation_time_info, defined below, is the record meant to hold them.
  static bool first_use = true;
  if (!first_use) return 0;
  first_use = false;
  // Runs over the full size of a method's arrays, not over the three parameters and one result in
  // use. The places after them receive the lists' unfilled entries, so nothing earlier is left
  // behind there. One index serves both copies, which requires Par, Res and the two lists' v
  // arrays to have at least QUORVEL_METHOD_NPAR elements each.
  for (int i = 0; i < QUORVEL_METHOD_NPAR; i++) {
    ti->Par[i] = kTimeParams.v[i];
    ti->Res[i] = kTimeResults.v[i];
  }
  // Both ways out give 0, the value for success: the function only copies and has no step that can
  // fail.
  return 0;
}

}  // namespace

// Timed batches ("Choice" 0) need a positive batch count and run count: a
// zero count would make the mean time 0/0.
int Chk_TimeInfo_OK(int mode, Planning *p, TimeInfo *ti) {
  (void)mode;
  (void)p;
  const VAR *par = ti->Par;
  // The type is tested first because || stops there: while the Choice place still has the null
  // type, the record has not been given its parameters and no value is read from it. Choice 1 then
  // accepts the settings whatever the two counts hold. Every other value goes on to the tests, so
  // 2 or -1 is treated like 0.
  if (par[TIME_INFO_CHOICE].Vtype == QUORVEL_NULLTYPE || kTimeChoice(par) == 1) return 0;
  // Counts refused settings. Neither test below returns early, so a user with two wrong values
  // sees both messages in one pass.
  int bad = 0;
  // Refuses negative values as well as zero. With a width of 0 and 1 run, this message is printed,
  // the next test passes and the function returns 1.
  if (kTimeAveragingWidth(par) <= 0) {
    Fprintf(0, "%s: Should be greater than 0!\n", par[TIME_INFO_AVERAGING_WIDTH].Vname);
    bad++;
  }
  // Tested independently of the width, as both counts enter the timing. A width of 10 with 0 runs
  // gives 1, and 0 for both gives 2. The label printed comes from the parameter itself, so it
  // follows the name given in kTimeParams.
  if (kTimeRuns(par) <= 0) {
    Fprintf(0, "%s: Should be greater than 0!\n", par[TIME_INFO_RUNS].Vname);
    bad++;
  }
  // The result is the number of refused settings, 0 when they are accepted; a caller should
  // compare it with 0 and not with 1, since 2 is possible.
  return bad;
}

// The one settings record, defined with empty parameter and result arrays; they get their contents
// when TimeInfo_Init is called on it. Until then Chk_TimeInfo_OK relies on the type of the Choice
// place to tell that there is nothing to test. The initialisers follow the order of the members of
// TimeInfo, the check before the initialiser, so a member inserted in that type has to be given
// its place here too.
TimeInfo computation_time_info = {
    "No Computation Time Information", {}, {}, Chk_TimeInfo_OK, TimeInfo_Init};
