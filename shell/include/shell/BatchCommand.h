#pragma once
// The base of the plug-in's batch commands over the host's batch framework. A subclass
// supplies its default parameters, a parameter check, a parameter description, its options
// dialog and the work on one document; the base answers every other handler entry. Each
// subclass has one global instance, shared by every host command of its name, so nothing per
// command lives in the object: the parameters are the host command's "Params" cabinet.
//
// Work answers what the work did: done when DoWork answered 1, in error (after telling the
// sequence's report procedure why) when DoWork answered 0 or a host error escaped it, so the
// sequence never saves a document whose pass failed. Why is "Operation did not complete
// successfully.", or the reason DoWork gave with SetFailureReason.

#include <map>

#include <host/HostCalls.h>
#include <platform/Strings.h>
#include <shell/HostCallback.h>

class CBatchCommand {
 public:
  CBatchCommand();
  virtual ~CBatchCommand();
  CBatchCommand(const CBatchCommand&) = delete;
  CBatchCommand& operator=(const CBatchCommand&) = delete;

  // Destroys the default parameter cabinet and frees the handler record (each when present).
  virtual void Release();
  virtual ASBool Terminate();
  // Folds the default parameters into `cab` (keys it lacks, level by level); answers `cab`.
  virtual ASCab MergeParams(ASCab cab);
  virtual void GetParams(AVCommand cmd, ASCab params);
  virtual AVCommandStatus SetParams(AVCommand cmd, ASCab params);
  virtual void GetProps(AVCommand cmd, ASCab props);
  virtual void ResetParams(AVCommand cmd);
  virtual void RegisterCommands(ASAtom name);
  virtual AVCommandStatus PostDialog(AVCommand cmd);
  virtual AVCommandStatus Work(AVCommand cmd);
  virtual AVCommandStatus Cancel(AVCommand cmd, AVCommandStatus status);
  virtual int InitDefaultParams() = 0;
  virtual bool ValidateParams(ASCab params);
  virtual void DescribeParams(ASCab params, ASCab description) = 0;
  // Shows the options dialog over the parameters (it may rewrite them); 1 accepted.
  virtual int ShowParamsDialog(ASCab* params) = 0;
  // Works on one document: 1 done, 0 failed (the pass has reported why).
  virtual int DoWork(AVCommand cmd, PDDoc doc, ASCab params, ASProgressMonitor monitor) = 0;

  // Registration: a new zeroed handler record named "KRVN:NoName", the command's name, and
  // the record's registration with the host (false without a record).
  void InitHandler();
  void SetName(const char* name);
  bool RegisterHandler();

  AVCommandHandler GetHandler() const { return m_pHandler; }
  ASAtom GetName() const { return m_CommandName; }
  ASConstCab GetDefaultParams() const { return m_DefaultParams; }
  bool CanShowDialog() const { return m_Props.canShowDialog; }
  void SetCanShowDialog(bool value) { m_Props.canShowDialog = value; }

  struct Properties {
    bool canDescribeParams = true;
    bool canBatch = true;
    bool canShowDialog = true;
    CString groupTitle = "Document";
    CString genericTitle = "Unknown";
    CString title = "Undefined";
  };

 protected:
  // Tells the sequence's report procedure (when it has one) about the command's work.
  static void ReportToSequence(AVCommand cmd, ASReportType type, ASErrorCode error,
                               const CString& message);
  // What Work tells the sequence when DoWork answers 0: kept in the command's run state
  // ("CommandState"), which Cancel and Reset remove.
  static void SetFailureReason(AVCommand cmd, const CString& reason);

  Properties m_Props;
  ASAtom m_CommandName = ASAtomNull;
  AVCommandHandler m_pHandler = nullptr;
  ASCab m_DefaultParams = nullptr;
  // The cursor found when a command began working, by command, until its work ends. The
  // host's cabinets hold no pointers here, so the run state that is not a value lives in
  // this map, keyed by the host command (never shared between commands).
  std::map<AVCommand, AVCursor> m_SavedCursors;
};

// The host callbacks of one subclass: plain functions that forward to its global instance,
// `Instance()`. FillHandlerEntries puts them into the instance's handler record; the
// ShowDialog entry only when `withDialog`.
template <CBatchCommand& (*Instance)()>
struct CBatchCallbacks {
  static ASBool Initialize(AVCommandHandler) {
    try {
      Instance().InitDefaultParams();
      return true;
    } catch (const HostError&) {
      return false;
    }
  }
  static void Terminate(AVCommandHandler) {
    try {
      Instance().Terminate();
    } catch (const HostError&) {
    }
  }
  static void RegisterCommands(ASAtom name, AVCommandHandler) { Instance().RegisterCommands(name); }
  static void Created(AVCommand cmd) { Instance().ResetParams(cmd); }
  static AVCommandStatus SetParams(AVCommand cmd, ASCab params) {
    return Instance().SetParams(cmd, params);
  }
  static void GetParams(AVCommand cmd, ASCab params) { Instance().GetParams(cmd, params); }
  static void GetProps(AVCommand cmd, ASCab props) { Instance().GetProps(cmd, props); }
  static AVCommandStatus ShowDialog(AVCommand cmd) { return Instance().PostDialog(cmd); }
  static AVCommandStatus Work(AVCommand cmd) { return Instance().Work(cmd); }
  static AVCommandStatus Cancel(AVCommand cmd) {
    return Instance().Cancel(cmd, kAVCommandCanceled);
  }
  static AVCommandStatus Reset(AVCommand cmd) { return Instance().Cancel(cmd, kAVCommandReady); }

  template <typename Proc>
  static Proc Callback(Proc proc) {
    return HostCallback(proc);
  }
  static void FillHandlerEntries(bool withDialog,
                                 void (*created)(AVCommand) = &CBatchCallbacks::Created) {
    AVCommandHandler h = Instance().GetHandler();
    h->Initialize = Callback(&Initialize);
    h->Terminate = Callback(&Terminate);
    h->RegisterCommands = Callback(&RegisterCommands);
    h->Created = Callback(created);
    h->SetParams = Callback(&SetParams);
    h->GetParams = Callback(&GetParams);
    h->GetProps = Callback(&GetProps);
    if (withDialog) h->ShowDialog = Callback(&ShowDialog);
    h->Work = Callback(&Work);
    h->Cancel = Callback(&Cancel);
    h->Reset = Callback(&Reset);
  }
};
