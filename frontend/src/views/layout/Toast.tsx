import { useViewState } from "../ViewContext";

export default function Toast() {
  const { toast } = useViewState();
  if (toast === null) return null;
  return (
    <div className="toast" role="status" key={toast.serial} data-role="toast">
      {toast.text}
    </div>
  );
}
